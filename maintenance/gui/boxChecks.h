#pragma once
// The checks a screen makes as the operator leaves a box. A box whose check refuses its text
// keeps the focus. The check runs when the focus leaves the box for another control of the
// screen (Tab, Shift+Tab, the mouse, an access key), and before the handlers of the screen's
// buttons and list run (gate()): a refused box stops those handlers, as when its text had to be
// corrected first. The screen's buttons take no focus from a click, so a click keeps the focus
// in the box being typed in and the gate checks it.
//
// Each check runs guarded under its own name ("txtEstimatedLabour_Validate"); a check that fails
// counts as a refusal.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class BoxChecks : public QObject
{
public:
    // A check: true when the box's text is accepted (and then stored), false when it was refused
    // (the check has said why).
    using Check = std::function<bool()>;

    BoxChecks(QWidget* screen, QString module);

    // Checks box as the focus leaves it, reporting a failure under procedure.
    void add(QWidget* box, const QString& procedure, Check check);

    // Checks the box the operator has just left or is still in. False when it was refused: the
    // box has the focus again and the caller does nothing more.
    bool gate();

    // Forgets a check still waiting (the boxes were just filled afresh).
    void forgetPending();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QString procedure;
        Check check;
    };
    bool run(QWidget* box);
    void runPending();

    QWidget* m_screen;
    QString m_module;
    QHash<QWidget*, Entry> m_checks;
    QPointer<QWidget> m_pending;
    bool m_running = false;
};
