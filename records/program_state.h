#pragma once
// The program-wide state: the shared connection, the prepared commands, the record objects and
// the few values the screens share. Start-up makes one; tests make as many as they need (one per
// desk) and say which one the code runs for.

#include "records/clsProject.h"
#include "records/clsTime.h"
#include "records/clsUser.h"
#include "store/commands.h"

#include <QDate>
#include <functional>

struct ProgramState : Store
{
    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    // The digest a user added without a password gets: the default password's. The security
    // layer provides it (securityCode::wireProgramState, called at start-up).
    std::function<QString()> defaultPasswordDigest;

    // The identifier the engine gave the last project and the last time entry added at this
    // desk, with the generation of cnnMain they were added on: getLatestProject and
    // getLatestTime answer with this desk's own row, not with a newer row of another desk.
    struct AddedRow
    {
        qint32 id = 0;
        quint64 generation = 0;
    };
    AddedRow lastAddedProject;
    AddedRow lastAddedTime;

    clsProject prjEdit;
    clsProject prjSaved;
    clsUser usrEdit;
    clsUser usrSaved;
    clsUser usrCurrent;
    clsTime timEdit;
    clsTime timSaved;
    clsTime timTimed;

    QDate datShownDate;     // the day the timesheet shows
    qint16 intEditMode = 0; // 0 idle, 1 adding, 2 editing

    // The state the program's code works on. Start-up installs its one state; a test installs
    // one per desk (see DeskScope).
    static ProgramState& current();
    static void setCurrent(ProgramState* state);
};

// Makes a state current for a scope, then restores the previous one.
class DeskScope
{
public:
    explicit DeskScope(ProgramState& state);
    ~DeskScope();
    DeskScope(const DeskScope&) = delete;
    DeskScope& operator=(const DeskScope&) = delete;

private:
    ProgramState* m_previous;
};

inline ProgramState& state()
{
    return ProgramState::current();
}
