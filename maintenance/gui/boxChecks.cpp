/*
 * Watches each registered box for focus leaving it and runs that box's check once the focus has
 * settled, by posting it to the event loop. At most one check waits at a time. gate() lets a
 * screen run the waiting check, or the check of the box that still has the focus, before acting. A
 * refusal returns the focus to the box, and m_running stops a check's own message box from
 * starting another check.
 */
#include "maintenance/gui/boxChecks.h"

#include "errors/guarded_slots.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

BoxChecks::BoxChecks(QWidget* screen, QString module)
    : QObject(screen)
    , m_screen(screen)
    , m_module(std::move(module))
{}

void BoxChecks::add(QWidget* box, const QString& procedure, Check check)
{
    m_checks.insert(box, Entry{procedure, std::move(check)});
    box->installEventFilter(this);
}

bool BoxChecks::eventFilter(QObject* watched, QEvent* event)
{
    // While a check runs, its message box takes the focus; ignoring that focus-out prevents checks
    // from nesting.
    if (event->type() != QEvent::FocusOut || m_running)
        return false;
    auto* box = qobject_cast<QWidget*>(watched);
    switch (static_cast<QFocusEvent*>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        break;
    default:
        // Another window (a message box, a menu) or the program itself took the focus.
        return false;
    }
    if (!box || !box->isEnabled() || !m_checks.contains(box))
        return false;
    // Checked once the focus has moved: a refusal shows a message box, which must not open in
    // the middle of the focus change.
    m_pending = box;
    // A later focus-out before this timer fires replaces m_pending, so only the most recently left
    // box is checked; the QPointer drops a box deleted meanwhile.
    QTimer::singleShot(0, this, [this] { runPending(); });
    return false;
}

void BoxChecks::runPending()
{
    if (QWidget* box = m_pending.data()) {
        m_pending = nullptr;
        run(box);
    }
}

bool BoxChecks::run(QWidget* box)
{
    const auto found = m_checks.constFind(box);
    // An unknown box or a disabled box counts as accepted, so it never blocks gate().
    if (found == m_checks.cend() || !box->isEnabled())
        return true;
    bool accepted = false;
    m_running = true;
    runGuardedSlot(m_module, found->procedure, [&] { accepted = found->check(); });
    m_running = false;
    if (!accepted)
        box->setFocus(Qt::OtherFocusReason);
    return accepted;
}

bool BoxChecks::gate()
{
    if (m_running)
        return false;
    if (QWidget* box = m_pending.data()) {
        m_pending = nullptr;
        return run(box);
    }
    // Covers a click on a button that takes no focus, where no focus-out happened and the box
    // being typed in still holds the focus.
    QWidget* focused = m_screen->focusWidget();
    if (focused && m_checks.contains(focused))
        return run(focused);
    return true;
}

void BoxChecks::forgetPending()
{
    m_pending = nullptr;
}
