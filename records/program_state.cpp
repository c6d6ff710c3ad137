#include "records/program_state.h"

#include "errors/failure.h"
#include "security/securityCode.h"

namespace {
ProgramState* currentState = nullptr;
}

ProgramState::ProgramState()
{
    // While a user is logged in, every query through the executor first asks whether the
    // user's login row is still there.
    loginCheck = [](qint32 userId) { return securityCode::stillLoggedIn(userId); };
}

ProgramState::~ProgramState()
{
    if (currentState == this)
        currentState = nullptr;
}

ProgramState& ProgramState::current()
{
    if (!currentState)
        throw Failure(Failure::ObjectNotSet, QStringLiteral("The program has not been started."));
    return *currentState;
}

void ProgramState::setCurrent(ProgramState* state)
{
    currentState = state;
}

DeskScope::DeskScope(ProgramState& state)
    : m_previous(currentState)
{
    currentState = &state;
}
DeskScope::~DeskScope()
{
    currentState = m_previous;
}
