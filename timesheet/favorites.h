#pragma once
// The five favourite projects of this installation, kept in section "favorites" of the settings
// file: slot 1 the newest. Each slot is "FavoriteID<k>", "FavoriteNumber<k>" and
// "FavoriteName<k>"; a slot is in use when its number is not empty. Nothing is cached: every
// call reads or writes the file.

#include <QString>
#include <QtGlobal>

namespace timesheetCode {

constexpr int FavoriteSlots = 5;

// The caption of slot k (1..5) in the pop-up menu: its number, a space and its name; "" when the
// slot is not in use.
QString favoriteCaption(int slot);

// Makes the project favourite 1: with slot 5 in use every slot moves down one and the fifth is
// lost; otherwise the slots before the first free one move down into it. Then slot 1 gets the
// project's identifier, and its number and name as they are now ("" for a project that does not
// exist).
void addToFavorites(qint32 projectID);

// The project of slot k; 0 when "FavoriteID<k>" is missing or is not a whole number (a
// hand-edited file).
qint32 favoriteProjectID(int slot);

} // namespace timesheetCode
