/*
 * Keeps one current ProgramState pointer, passed on to Store as well, and lets a DeskScope make a
 * state current for a scope and restore the one before it.
 */
#include "records/program_state.h"

#include "errors/failure.h"

namespace {
ProgramState* currentState = nullptr;
}

ProgramState::ProgramState() = default;

ProgramState::~ProgramState()
{
    // Cleared so current() never hands out a destroyed state.
    if (currentState == this)
        setCurrent(nullptr);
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
    Store::setCurrent(state);
}

DeskScope::DeskScope(ProgramState& state)
    : m_previous(currentState)
{
    ProgramState::setCurrent(&state);
}
DeskScope::~DeskScope()
{
    ProgramState::setCurrent(m_previous);
}
