#pragma once
// One row of "User Details": a person who logs in, enters time and holds a security level.
// Every operation opens its own result through the query executor and closes it again.

#include <QString>
#include <QtGlobal>
#include <functional>

class clsUser
{
public:
    qint32 lngUserID = 0; // 0: stands for no row
    QString strFirstName;
    QString strLastName;
    QString strAbbreviation;
    quint8 bytSecurityLevel = 0; // 1 Normal User .. 4 Super User; 0 none chosen
    QString strMD5;              // password digest; "" when the user has none

    // Fills the record from the row with that identifier; without such a row nothing changes.
    // A Null password is repaired on the way: the row is given "" at once.
    void loadUser(qint32 id);
    // Inserts the record as a new row. A record without a digest gets the digest of the default
    // password. lngUserID keeps its value; the user screen's usrEdit is then copied into usrSaved.
    void addUser();
    // Writes the record over the row with that identifier (nothing when there is none); a write of
    // usrEdit is copied into usrSaved, a write of any other record (usrCurrent) leaves it alone.
    void editUser(qint32 id);
    // Deletes the row of the record's own lngUserID; the record itself is left as it is.
    void deleteUser();
    // Copies the six properties into target.
    void copyUser(clsUser& target) const;
    void clear();

    // Shows the record on the user maintenance screen, which installs the handler that does so.
    // Without a handler nothing is shown.
    void Display();
    using DisplayHandler = std::function<void(clsUser&)>;
    static DisplayHandler setDisplayHandler(DisplayHandler handler); // returns the previous one

    friend bool operator==(const clsUser& a, const clsUser& b)
    {
        return a.lngUserID == b.lngUserID && a.strFirstName == b.strFirstName &&
               a.strLastName == b.strLastName && a.strAbbreviation == b.strAbbreviation &&
               a.bytSecurityLevel == b.bytSecurityLevel && a.strMD5 == b.strMD5;
    }
};
