// The project maintenance screen, opened by the real main window's navigation on a fresh office:
// its list, the checks as the operator leaves each box, the budget total, New / Copy / OK /
// Cancel / Delete and the main window's pop-up menu.

#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "maintenance/boxRules.h"
#include "maintenance/gui/frmProjectMaintenance.h"
#include "records/program_state.h"
#include "tests/support/fixture.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using testing::child;
using testing::TestOffice;
using testing::trigger;

// Each test slot gets a fresh office from init: two users, projects A-100 and B-200, and three
// booked times, with the Super User logged in and the maintenance screen already open. cleanup
// releases the program before the office goes, so no test sees another's rows or screen.
class TestProjectMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    // Records every message box the screen shows (texts, titles, buttons) and hands back the
    // answers queued in answers, in order, when a box asks a question.
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Collects the handler names under which failures were reported; takePlaces returns and
    // empties them, so each check sees only what happened since the previous one.
    std::unique_ptr<testing::FailureWatch> m_watch;
    // Installed as the platform clock in init; the New test expects its today to show as 3/5/2026
    // in the created date.
    testing::SteppingClock m_clock{500};
    qint32 m_admin = 0; // Super User, logged in
    qint32 m_pat = 0;   // a project manager
    qint32 m_alpha = 0; // project A-100: budgets 1000.25, 200, 0.75; two times
    qint32 m_beta = 0;  // project B-200: one time

    // Every helper below reaches the screen through this, so they are only called after init has
    // run globalCode::initialise and opened the screen.
    frmMDIMain& main() { return *globalCode::mainWindow(); }

    // Looked up again on every call rather than kept, so after a menu item opens the screen afresh
    // the helpers see the current one. A missing screen ends the whole run through qFatal instead
    // of failing one check.
    QWidget* screen()
    {
        QWidget* opened = main().openedScreen("projectMaintenance");
        if (!opened)
            qFatal("the project maintenance screen is not open");
        return opened;
    }
    // Each of these finds the child by object name on every call, so they follow the same
    // re-lookup as screen().
    QTreeWidget* list() { return child<QTreeWidget>(screen(), "lvwProjects"); }
    QLineEdit* box(const char* name) { return child<QLineEdit>(screen(), name); }
    QPushButton* button(const char* name) { return child<QPushButton>(screen(), name); }
    QString total() { return child<QLabel>(screen(), "lblTotal")->text(); }

    // Reads the top-level rows in their shown order, so sort checks can compare against it; column
    // 0 holds the project number, column 1 the name.
    QStringList listed(int column = 0)
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            texts << list()->topLevelItem(i)->text(column);
        return texts;
    }
    // An empty result means nothing in the list is selected.
    QStringList selected()
    {
        QStringList texts;
        for (QTreeWidgetItem* item : list()->selectedItems())
            texts << item->text(0);
        return texts;
    }

    // Activating and waiting for the main window makes focus, Tab and hasFocus behave as they
    // would for an operator; without an active window, focus-out checks on the boxes would not
    // fire.
    void open()
    {
        main().doNavigation("projectMaintenance");
        QApplication::setActiveWindow(&main());
        QVERIFY(QTest::qWaitForWindowActive(&main()));
    }

    // Clicks the project listed with that number.
    void select(const QString& number)
    {
        // Exact match on the number column only, so "A-10" would not find "A-100".
        const auto found = list()->findItems(number, Qt::MatchExactly, 0);
        QVERIFY2(!found.isEmpty(), qPrintable(number + " is not listed"));
        // Setting the current item stands in for a click; the tests expect it to load the project
        // and put the screen in edit mode 2.
        list()->setCurrentItem(found.first());
    }

    // Types text into a box and leaves it with Tab, as an operator would.
    void typeAndLeave(QWidget* edit, const QString& text)
    {
        // The box must hold focus first so that the Tab at the end moves focus away and runs the
        // box's leave check.
        edit->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            // Selecting all makes the typing replace the box's text. keyClicks with an empty
            // string types nothing, so an empty entry is made by deleting the selection with
            // Backspace.
            line->selectAll();
            if (text.isEmpty())
                QTest::keyClick(line, Qt::Key_Backspace);
            else
                QTest::keyClicks(line, text);
        } else {
            // Any widget that is not a line edit is taken to be the description's plain-text edit,
            // whose text is set directly.
            qobject_cast<QPlainTextEdit*>(edit)->setPlainText(text);
        }
        // processEvents lets the handlers queued by the focus change run before the caller reads
        // the boxes or the record.
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }

    // values are bound in order to the ? placeholders of sql; the scalar's result is read as an
    // int.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return m_office->scalar(sql, values).toInt();
    }
    int projects() { return count("SELECT count(*) FROM \"Project Details\""); }
    int timesOf(qint32 project)
    {
        return count("SELECT count(*) FROM \"Times\" WHERE \"lngProjectID\" = ?", {project});
    }

    // A trigger that makes the database refuse every INSERT, UPDATE or DELETE on a table, or
    // takes it away again.
    void refuse(const QString& what, const QString& table, bool on)
    {
        // PostgreSQL triggers belong to one table, so dropping needs ON and the table; SQLite
        // trigger names are unique across the database, so the name alone is enough.
        const bool pg = testing::onPostgreSQL();
        if (!on) {
            m_office->execute(pg ? "DROP TRIGGER \"Refuse\" ON \"" + table + "\""
                                 : QStringLiteral("DROP TRIGGER \"Refuse\""));
            return;
        }
        if (pg) {
            // CREATE OR REPLACE lets refuse be turned on again in the same test without failing on
            // an existing function. "what" is spliced into the trigger as INSERT, UPDATE or
            // DELETE.
            m_office->execute("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE "
                              "plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$");
            m_office->execute("CREATE TRIGGER \"Refuse\" BEFORE " + what + " ON \"" + table +
                              "\" FOR EACH ROW EXECUTE FUNCTION refuse()");
        } else {
            // RAISE(ABORT) in a BEFORE trigger makes SQLite fail the statement before any row is
            // changed.
            m_office->execute("CREATE TRIGGER \"Refuse\" BEFORE " + what + " ON \"" + table +
                              "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }

private slots:
    // Fixed once for the whole run so dates show as month/day/year and numbers use a '.' decimal
    // point, as every expected string assumes.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The recorders and the clock are set up before the engine check, so cleanup has something to
    // release even when no database engine is available; in that case the office stays empty and
    // each test starts with TR_REQUIRE_ENGINE.
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        platform::setClock(&m_clock);
        if (!testing::engineAvailable())
            return;
        m_admin = m_office->insertUser("System", "Administrator", "ADM", 4);
        m_pat = m_office->insertUser("Pat", "Brown", "PB", 2);
        m_alpha = m_office->insertProject("A-100", "Alpha", "Acme", m_pat);
        // Budgets are stored in ten-thousandths: 10002500 shows as 1000.25, 2000000 as 200 and
        // 7500 as 0.75, which gives the total 1201 checked on selection.
        m_office->execute("UPDATE \"Project Details\" SET \"curBudgetLabour\" = 10002500, "
                          "\"curBudgetMaterial\" = 2000000, \"curBudgetTravel\" = 7500, "
                          "\"memProjectDescription\" = 'First line', \"datClosed\" = ? "
                          "WHERE \"lngProjectID\" = ?",
                          {QDate(2026, 6, 30), m_alpha});
        m_beta = m_office->insertProject("B-200", "Beta", "", m_admin);
        // A-100 gets 2.5 uninvoiced hours and 1.0 invoiced hours, which the booked-hours labels
        // show as 3.50 in total; B-200 gets 4.0 uninvoiced hours.
        m_office->insertTime(m_alpha, m_pat, QDate(2026, 2, 2), 2.5);
        m_office->insertTime(m_alpha, m_admin, QDate(2026, 2, 3), 1.0, true);
        m_office->insertTime(m_beta, m_pat, QDate(2026, 2, 2), 4.0);
        m_office->insertLogin(m_admin);
        // initialise runs only after every row is in place, so the screen's combos and list are
        // filled from the seeded data; state() and main() are used only after it.
        globalCode::initialise();
        ProgramState& s = state();
        s.usrCurrent.loadUser(m_admin);
        main().enableToolBar();
        open();
    }

    // Teardown runs in the reverse of init's order: the program is released first, while the
    // office's database still exists.
    void cleanup()
    {
        globalCode::releaseProgram();
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        testing::resetHooks();
    }

    void opensIdleWithEveryProjectInNumberOrder()
    {
        TR_REQUIRE_ENGINE();
        // Added after init opened the screen, so the menu item must open it again for the row to
        // appear; "0-001" sorts before "A-100" in number order.
        m_office->insertProject("0-001", "Zero", "");
        trigger(main().menuItem("mnuProjectMaintenance")); // opened afresh: the new project shows
        QCOMPARE(listed(), (QStringList{"0-001", "A-100", "B-200"}));
        QCOMPARE(listed(1), (QStringList{"Zero", "Alpha", "Beta"}));
        QCOMPARE(selected(), QStringList());
        QVERIFY(!box("txtProjectNumber")->isEnabled());
        QVERIFY(!child<QComboBox>(screen(), "cboManager")->isEnabled());
        QVERIFY(button("btnOK")->isEnabled());
        QCOMPARE(total(), QStringLiteral("0"));
        QCOMPARE(state().intEditMode, qint16(0));
        QCOMPARE(box("txtDateCreated")->text(), QString());
        // With nothing loaded, the created-by combo has no current entry.
        QCOMPARE(child<QComboBox>(screen(), "cboCreatedBy")->currentIndex(), -1);
        // The combos list every user as first and last name, in last-name order.
        const auto* creators = child<QComboBox>(screen(), "cboCreatedBy");
        // Both users are listed, so "System Administrator" comes first because Administrator sorts
        // before Brown; the item data holds the user ID.
        QCOMPARE(creators->count(), 2);
        QCOMPARE(creators->itemText(0), QStringLiteral("System Administrator"));
        QCOMPARE(creators->itemData(1).toInt(), m_pat);
    }

    void selectingAProjectShowsIt()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        QCOMPARE(state().intEditMode, qint16(2));
        QVERIFY(box("txtProjectNumber")->isEnabled());
        QCOMPARE(box("txtProjectName")->text(), QStringLiteral("Alpha"));
        QCOMPARE(child<QPlainTextEdit>(screen(), "txtProjectDescription")->toPlainText(),
                 QStringLiteral("First line"));
        QCOMPARE(box("txtCustomer")->text(), QStringLiteral("Acme"));
        QCOMPARE(box("txtDateCreated")->text(), QStringLiteral("1/5/2026"));
        QCOMPARE(box("txtDateClosed")->text(), QStringLiteral("6/30/2026"));
        QCOMPARE(child<QComboBox>(screen(), "cboManager")->currentText(),
                 QStringLiteral("Pat Brown"));
        QCOMPARE(box("txtEstimatedLabour")->text(), QStringLiteral("1000.25"));
        QCOMPARE(box("txtEstimatedMaterial")->text(), QStringLiteral("200"));
        QCOMPARE(box("txtEstimatedTravel")->text(), QStringLiteral("0.75"));
        // 1000.25 + 200 + 0.75 = 1201, shown without decimals because it is whole.
        QCOMPARE(total(), QStringLiteral("1201"));
        // A fresh load leaves the edited copy equal to the saved one.
        QCOMPARE(state().prjSaved, state().prjEdit);
        QCOMPARE(state().prjEdit.lngProjectID, m_alpha);
    }

    // One row per box: what is typed, the refusal (none when accepted), what the box then
    // holds, and the focus staying in a refused box.
    void leavingABox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown"); // the box's text afterwards
        // The number box accepts lengths 1 to 10: the one- and ten-character rows pass, the
        // eleven-character and empty rows are refused.
        const QString numberRefusal =
            "Valid Project Number Required, length must be > 1 character and < 11 characters";
        QTest::newRow("one-character number") << "txtProjectNumber"
                                              << "X"
                                              << ""
                                              << "X";
        QTest::newRow("ten-character number") << "txtProjectNumber"
                                              << "0123456789"
                                              << ""
                                              << "0123456789";
        // A refused number puts the record's "A-100" back into the box, while refused name,
        // customer and date rows keep the typed text.
        QTest::newRow("eleven-character number") << "txtProjectNumber"
                                                 << "01234567890" << numberRefusal << "A-100";
        QTest::newRow("empty number") << "txtProjectNumber"
                                      << "" << numberRefusal << "A-100";
        QTest::newRow("51-character name")
            << "txtProjectName" << QString(51, 'n')
            << "Valid Project Name Required, length must be > 1 character and < 51 characters"
            << QString(51, 'n');
        // An empty customer is accepted, unlike an empty number.
        QTest::newRow("empty customer") << "txtCustomer"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("51-character customer")
            << "txtCustomer" << QString(51, 'c')
            << "Valid Customer Name Required, length must be < 51 characters" << QString(51, 'c');
        QTest::newRow("date") << "txtDateClosed"
                              << "7/1/2026"
                              << ""
                              << "7/1/2026";
        QTest::newRow("not a date") << "txtDateClosed"
                                    << "31/31/2026"
                                    << "Valid Date Required"
                                    << "31/31/2026";
        // A year with a sign is a date to the locale's parser, but not one the box can show.
        QTest::newRow("negative year") << "txtDateClosed"
                                       << "1/5/-2026"
                                       << "Valid Date Required"
                                       << "1/5/-2026";
        QTest::newRow("budget") << "txtEstimatedTravel"
                                << "12.5"
                                << ""
                                << "12.5";
        // A refused budget restores the record's 1000.25, like the number box.
        QTest::newRow("budget abc") << "txtEstimatedLabour"
                                    << "abc"
                                    << "Numeric Value Required"
                                    << "1000.25";
    }
    void leavingABox()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        select("A-100");
        // Copied before typing so a refused entry can be shown to have left the record unchanged.
        const clsProject before = state().prjEdit;
        QLineEdit* edit = box(qPrintable(name));
        typeAndLeave(edit, typed);
        QCOMPARE(m_boxes->texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(edit->text(), shown);
        // Focus stays in the box only when it refused the entry.
        QCOMPARE(edit->hasFocus(), !refusal.isEmpty());
        const clsProject& after = state().prjEdit;
        if (!refusal.isEmpty()) {
            QCOMPARE(after, before); // nothing reached the record
            // The refused box is checked again before OK: the same refusal, nothing written.
            m_boxes->shown.clear();
            // The number and labour boxes are skipped here because their refused text has already
            // been replaced by the record's value.
            if (name != "txtProjectNumber" && name != "txtEstimatedLabour") {
                button("btnOK")->click();
                QCOMPARE(m_boxes->texts(), QStringList{refusal});
            }
            return;
        }
        // Only accepted rows reach this point; the name row is always refused, so the final branch
        // is the travel budget row.
        if (name == "txtProjectNumber")
            QCOMPARE(after.strProjectNumber, typed);
        else if (name == "txtCustomer")
            QCOMPARE(after.strCustomer, typed);
        else if (name == "txtDateClosed")
            QCOMPARE(after.datClosed, QDate(2026, 7, 1));
        else
            QCOMPARE(after.curBudgetTravel, Currency{125000});
    }

    void budgetTotal()
    {
        TR_REQUIRE_ENGINE();
        select("B-200");
        typeAndLeave(box("txtEstimatedLabour"), "100");
        typeAndLeave(box("txtEstimatedMaterial"), "250.5");
        typeAndLeave(box("txtEstimatedTravel"), "49.5");
        // 100 + 250.5 + 49.5 = 400.
        QCOMPARE(total(), QStringLiteral("400"));
        // While "abc" is in a box, the total is that of the other two.
        QLineEdit* material = box("txtEstimatedMaterial");
        material->setFocus();
        material->selectAll();
        // Typing without Tab: the total is recomputed on each key, while the record keeps the last
        // accepted amount.
        QTest::keyClicks(material, "abc");
        // With material unreadable, the total is 100 + 49.5 = 149.5.
        QCOMPARE(total(), QStringLiteral("149.5"));
        // 250.5 in ten-thousandths.
        QCOMPARE(state().prjEdit.curBudgetMaterial, Currency{2505000});
        QTest::keyClick(material, Qt::Key_Tab);
        QApplication::processEvents();
        // Leaving the box with "abc" gives the refusal, puts back 250.5 and keeps the focus there.
        QCOMPARE(m_boxes->texts(), QStringList{"Numeric Value Required"});
        QCOMPARE(material->text(), QStringLiteral("250.5"));
        QCOMPARE(total(), QStringLiteral("400"));
        QVERIFY(material->hasFocus());
        button("btnOK")->click();
        // 400 in ten-thousandths is 4000000, so OK saved all three typed budgets.
        QCOMPARE(m_office
                     ->scalar("SELECT \"curBudgetLabour\" + \"curBudgetMaterial\" + "
                              "\"curBudgetTravel\" FROM \"Project Details\" WHERE "
                              "\"lngProjectID\" = ?",
                              {m_beta})
                     .toLongLong(),
                 qint64(4000000));
    }

    void budgetBeyondCurrencyIsReported()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        QLineEdit* labour = box("txtEstimatedLabour");
        labour->setFocus();
        labour->selectAll();
        // Each key triggers the change handler, so the number is checked after every nine.
        QTest::keyClicks(labour, "9999999999999999");
        // The keys that went beyond the range were each reported; the total stayed.
        // Fourteen nines are still currency, fifteen are not: the fifteenth and the sixteenth
        // key were each reported, and the total stayed at fourteen nines and the other two.
        QCOMPARE(m_watch->takePlaces(),
                 QStringList(2, "frmProjectMaintenance.txtEstimatedLabour_Change"));
        // 99999999999999 + 200 + 0.75 = 100000000000199.75.
        QCOMPARE(total(), QStringLiteral("100000000000199.75"));
        QTest::keyClick(labour, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(m_watch->takePlaces(),
                 QStringList{"frmProjectMaintenance.txtEstimatedLabour_Validate"});
        // The box gets the record's budget back: the last amount typed that was currency.
        QCOMPARE(labour->text(), QStringLiteral("99999999999999"));
        // Fourteen nines times 10000 give 999999999999990000, below the signed 64-bit maximum of
        // 9223372036854775807; fifteen nines would give about 1e19, above it.
        QCOMPARE(state().prjEdit.curBudgetLabour, Currency{999999999999990000});
        QVERIFY(labour->hasFocus());
    }

    void newProjectStaysSelectedAndASecondOkWritesTheSameRow()
    {
        TR_REQUIRE_ENGINE();
        button("btnNew")->click();
        QCOMPARE(state().intEditMode, qint16(1));
        // A new project starts with the created date from the installed clock.
        QCOMPARE(box("txtDateCreated")->text(), QStringLiteral("3/5/2026")); // the clock's today
        typeAndLeave(box("txtProjectNumber"), "C-300");
        typeAndLeave(box("txtProjectName"), "Gamma");
        button("btnOK")->click();
        QCOMPARE(projects(), 3);
        // After saving a new project, it stays selected in edit mode 2 instead of the screen going
        // idle.
        QCOMPARE(selected(), QStringList{"C-300"});
        QCOMPARE(state().intEditMode, qint16(2));
        QVERIFY(box("txtProjectName")->isEnabled());
        QCOMPARE(m_office
                     ->scalar("SELECT \"datCreated\" FROM \"Project Details\" WHERE "
                              "\"strProjectNumber\" = 'C-300'")
                     .toDate(),
                 QDate(2026, 3, 5));

        typeAndLeave(box("txtProjectName"), "Gamma II");
        button("btnOK")->click();
        // The second OK updates the row it inserted: the count stays 3, and exactly one row
        // carries the new name.
        QCOMPARE(projects(), 3);
        QCOMPARE(count("SELECT count(*) FROM \"Project Details\" WHERE \"strProjectName\" = "
                       "'Gamma II'"),
                 1);
        QCOMPARE(selected(), QStringList{"C-300"});
    }

    // The hours booked on the selected project, from every user, split by invoicing; another
    // desk's entries count from the next selection on, another project's never.
    void bookedHoursFollowTheSelection()
    {
        TR_REQUIRE_ENGINE();
        const auto shown = [this] {
            QStringList texts;
            for (const char* name :
                 {"lblBookedTotal", "lblBookedNotInvoiced", "lblBookedInvoiced", "lblLastEntry"})
                texts << child<QLabel>(screen(), name)->text();
            return texts;
        };
        // With nothing selected, all four labels are empty.
        QCOMPARE(shown(), (QStringList{"", "", "", ""}));
        select("A-100");
        // A-100: 2.5 + 1.0 = 3.50 hours, of which 2.50 are not invoiced and 1.00 invoiced;
        // 2/3/2026 is its latest entry.
        QCOMPARE(shown(), (QStringList{"3.50 hrs", "2.50 hrs", "1.00 hrs", "2/3/2026"}));
        select("B-200");
        QCOMPARE(shown(), (QStringList{"4.00 hrs", "4.00 hrs", "0.00 hrs", "2/2/2026"}));

        // Hours kept in single precision add up to what the list shows.
        for (int i = 0; i < 3; ++i)
            m_office->insertTime(m_alpha, m_pat, QDate(2026, 3, 1 + i), 0.1f, i == 0);
        m_office->insertTime(m_beta, m_pat, QDate(2026, 4, 1), 7.0, true);
        select("A-100");
        // 3.5 + 0.3 = 3.80; not invoiced 2.5 + 0.2 = 2.70; invoiced 1.0 + 0.1 = 1.10; latest entry
        // 3/3/2026.
        QCOMPARE(shown(), (QStringList{"3.80 hrs", "2.70 hrs", "1.10 hrs", "3/3/2026"}));

        // A new project has no hours until it is saved; then it has none booked.
        button("btnNew")->click();
        QCOMPARE(shown(), (QStringList{"", "", "", ""}));
        typeAndLeave(box("txtProjectNumber"), "C-300");
        typeAndLeave(box("txtProjectName"), "Gamma");
        button("btnOK")->click();
        // A saved project with no times shows zero hours and "None" for the latest entry.
        QCOMPARE(shown(), (QStringList{"0.00 hrs", "0.00 hrs", "0.00 hrs", "None"}));
        // The labels are read-only: no focus, nothing to type into.
        QCOMPARE(child<QLabel>(screen(), "lblBookedTotal")->focusPolicy(), Qt::NoFocus);
    }

    void okWithoutNameOrNumberSavesNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("no name") << "C-300"
                                 << "";
        QTest::newRow("no number") << ""
                                   << "Gamma";
    }
    void okWithoutNameOrNumberSavesNothing()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, number);
        QFETCH(QString, name);
        button("btnNew")->click();
        // Text and record are set directly, without leaving the boxes, so only OK's own check can
        // refuse the entry.
        box("txtProjectNumber")->setText(number);
        state().prjEdit.strProjectNumber = number;
        box("txtProjectName")->setText(name);
        state().prjEdit.strProjectName = name;
        button("btnOK")->click();
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Not all fields filled in correctly, please return and correct"});
        QCOMPARE(projects(), 2);
        // The refusal keeps the screen in new-project mode 1, so the entry can be finished.
        QCOMPARE(state().intEditMode, qint16(1));
    }

    void enterTwiceOnAFreshScreenWritesNothing()
    {
        TR_REQUIRE_ENGINE();
        // OK is the default button, so Return goes to it.
        QVERIFY(button("btnOK")->isDefault());
        // Return pressed twice with nothing loaded, then a click on OK: none of the three may
        // write a row or show a box.
        QTest::keyClick(list(), Qt::Key_Return);
        QTest::keyClick(list(), Qt::Key_Return);
        button("btnOK")->click();
        QCOMPARE(projects(), 2);
        QCOMPARE(selected(), QStringList());
        QCOMPARE(state().intEditMode, qint16(0));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void copyProjectGivesEveryValueButTheNumber()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        trigger(main().menuItem("mnuCopyProject"));
        QCOMPARE(state().intEditMode, qint16(1));
        // Copy clears only the number; the name, dates and budgets stay from A-100.
        QCOMPARE(box("txtProjectNumber")->text(), QString());
        QCOMPARE(box("txtProjectName")->text(), QStringLiteral("Alpha"));
        QCOMPARE(box("txtDateCreated")->text(), QStringLiteral("1/5/2026"));
        QCOMPARE(total(), QStringLiteral("1201"));
        clsProject cleared;
        cleared.clear();
        // The saved copy is cleared, so the copy counts as unsaved.
        QCOMPARE(state().prjSaved, cleared);
        typeAndLeave(box("txtProjectNumber"), "A-101");
        button("btnOK")->click();
        QCOMPARE(projects(), 3);
        const QString columns = "\"strProjectName\", \"memProjectDescription\", \"strCustomer\", "
                                "\"datCreated\", \"datClosed\", \"lngCreatedByID\", "
                                "\"lngManagerID\", \"curBudgetLabour\", \"curBudgetMaterial\", "
                                "\"curBudgetTravel\"";
        // A-100 and A-101 fall into one group only when every listed column is equal; GROUP BY
        // puts NULLs together, so an empty column on both still counts as one group.
        QCOMPARE(count("SELECT count(*) FROM (SELECT " + columns +
                       " FROM \"Project Details\" WHERE \"strProjectNumber\" IN ('A-100', 'A-101') "
                       "GROUP BY " +
                       columns + ") AS same"),
                 1);
        QCOMPARE(selected(), QStringList{"A-101"});
    }

    void copyProjectWithNothingLoadedGivesAnEmptyProject()
    {
        TR_REQUIRE_ENGINE();
        trigger(main().menuItem("mnuCopyProject"));
        QCOMPARE(state().intEditMode, qint16(1));
        QCOMPARE(box("txtProjectName")->text(), QString());
        QCOMPARE(total(), QStringLiteral("0"));
    }

    void deleteAsksOnce_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("fromPopup");
        QTest::newRow("no") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("yes, from the pop-up menu") << true << true;
    }
    void deleteAsksOnce()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, yes);
        QFETCH(bool, fromPopup);
        select("A-100");
        // Queued before the delete so the confirmation box takes this answer.
        m_boxes->answers.enqueue(yes ? platform::Answer::Yes : platform::Answer::No);
        if (fromPopup) {
            // A right click on the list shows the main window's pop-up menu.
            QMenu* popup = main().menu("mnuProjectMaintenancePopup");
            // The signal is sent directly, as a right click would send it; the menu is then closed
            // and its delete action triggered instead of clicking inside the menu.
            emit list()->customContextMenuRequested(QPoint(5, 5));
            QVERIFY(popup->isVisible());
            popup->close();
            trigger(main().menuItem("mnuDeleteProject"));
        } else
            button("btnDelete")->click();
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Warning: all times associated with this project will also be "
                             "deleted\n\nAre you sure you wish to continue?"});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Deletion Warning"));
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::YesNo);
        // B-200's single time survives whatever the answer.
        QCOMPARE(timesOf(m_beta), 1); // another project's time is never touched
        if (!yes) {
            QCOMPARE(projects(), 2);
            QCOMPARE(timesOf(m_alpha), 2);
            QCOMPARE(state().intEditMode, qint16(2));
            QCOMPARE(selected(), QStringList{"A-100"});
            return;
        }
        QCOMPARE(projects(), 1);
        // Deletion removes the project's invoiced time as well as the uninvoiced one.
        QCOMPARE(timesOf(m_alpha), 0); // the invoiced one too
        QCOMPARE(listed(), QStringList{"B-200"});
        QCOMPARE(selected(), QStringList());
        QCOMPARE(state().intEditMode, qint16(0));
        QVERIFY(!box("txtProjectName")->isEnabled());
        // After a delete the screen is idle: no selection, mode 0, empty disabled boxes.
        QCOMPARE(box("txtProjectName")->text(), QString());
    }

    void deleteWithNothingSelectedAsksNothing()
    {
        TR_REQUIRE_ENGINE();
        // With nothing selected, Delete neither asks nor deletes.
        button("btnDelete")->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(projects(), 2);
    }

    void cancelShowsTheLastLoadOrSave()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        typeAndLeave(box("txtProjectName"), "Changed");
        typeAndLeave(box("txtEstimatedMaterial"), "5");
        // Index 0 is "System Administrator", so the manager changes from Pat Brown.
        child<QComboBox>(screen(), "cboManager")->setCurrentIndex(0);
        button("btnCancel")->click();
        QCOMPARE(box("txtProjectName")->text(), QStringLiteral("Alpha"));
        QCOMPARE(box("txtEstimatedMaterial")->text(), QStringLiteral("200"));
        QCOMPARE(child<QComboBox>(screen(), "cboManager")->currentText(),
                 QStringLiteral("Pat Brown"));
        QCOMPARE(total(), QStringLiteral("1201"));
        // Cancel copies the saved project back into the edit copy and keeps the screen in edit
        // mode 2.
        QCOMPARE(state().prjEdit, state().prjSaved);
        QCOMPARE(state().intEditMode, qint16(2));
    }

    void columnClicksSortByName()
    {
        TR_REQUIRE_ENGINE();
        // "Zulu" under "0-001" sorts first by number and last by name, so the two orders differ.
        m_office->insertProject("0-001", "Zulu", "");
        trigger(main().menuItem("mnuProjectMaintenance"));
        QHeaderView* header = list()->header();
        // The first click on the name column sorts ascending, a second click on it descending, and
        // a click on the number column sorts by number again.
        emit header->sectionClicked(1);
        QCOMPARE(listed(1), (QStringList{"Alpha", "Beta", "Zulu"}));
        emit header->sectionClicked(1);
        QCOMPARE(listed(1), (QStringList{"Zulu", "Beta", "Alpha"}));
        emit header->sectionClicked(0);
        QCOMPARE(listed(), (QStringList{"0-001", "A-100", "B-200"}));
    }

    void resizingKeepsTheDetailsFrame()
    {
        TR_REQUIRE_ENGINE();
        auto* frame = child<QGroupBox>(screen(), "fraMain");
        // The screen must sit inside an MDI subwindow for the resize of the main window to reach
        // it.
        auto* child = qobject_cast<QMdiSubWindow*>(screen()->parentWidget());
        QVERIFY(child);
        const QSize before = frame->size();
        main().resize(main().width() + 200, main().height() + 100);
        QApplication::processEvents();
        QCOMPARE(frame->size(), before);
        // The frame keeps its size and stays to the right of the list with a gap.
        QCOMPARE(frame->x() - (list()->x() + list()->width()) > 0, true);
        // The columns take 35% and 55% of the list's width, truncated to whole pixels.
        QCOMPARE(list()->header()->sectionSize(0), int(list()->width() * 0.35));
        QCOMPARE(list()->header()->sectionSize(1), int(list()->width() * 0.55));
        QPushButton* del = button("btnDelete");
        // Delete sits under the list, its right edge aligned with the list's.
        QCOMPARE(del->geometry().right(), list()->geometry().right());
        QVERIFY(del->y() > list()->geometry().bottom());
    }

    // A database failure while OK, Delete or loading a row runs is reported under the
    // handler's name; the list and the details stay as they were and the screen goes on.
    void failedOkLeavesTheScreenAsItWas()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        typeAndLeave(box("txtProjectName"), "Mine");
        // The trigger makes the UPDATE that OK runs on the project fail.
        refuse("UPDATE", "Project Details", true);
        button("btnOK")->click();
        QCOMPARE(m_watch->takePlaces(), QStringList{"frmProjectMaintenance.btnOK_Click"});
        // The typed name, the selection and the edit mode survive the failure.
        QCOMPARE(box("txtProjectName")->text(), QStringLiteral("Mine"));
        QCOMPARE(selected(), QStringList{"A-100"});
        QCOMPARE(state().intEditMode, qint16(2));
        // Once the database lets it, the same OK goes through.
        refuse("UPDATE", "Project Details", false);
        // The retry writes "Mine", so the edit was still held after the failure.
        button("btnOK")->click();
        QCOMPARE(m_office
                     ->scalar("SELECT \"strProjectName\" FROM \"Project Details\" WHERE "
                              "\"lngProjectID\" = ?",
                              {m_alpha})
                     .toString(),
                 QStringLiteral("Mine"));
    }

    void failedLoadKeepsTheProjectShown()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        // The test expects a NULL customer in B-200's row to make its load fail.
        m_office->execute(
            "UPDATE \"Project Details\" SET \"strCustomer\" = NULL WHERE \"lngProjectID\" = ?",
            {m_beta});
        select("B-200");
        QCOMPARE(m_watch->takePlaces(), QStringList{"frmProjectMaintenance.lvwProjects_ItemClick"});
        // The selection returns to A-100, and its details and record stay shown.
        QCOMPARE(selected(), QStringList{"A-100"});
        QCOMPARE(box("txtProjectName")->text(), QStringLiteral("Alpha"));
        QCOMPARE(state().prjEdit.lngProjectID, m_alpha);
        QCOMPARE(state().intEditMode, qint16(2));
    }

    void failedDeleteLeavesTheProjectAndAllItsTimes()
    {
        TR_REQUIRE_ENGINE();
        select("A-100");
        // Refusing the project's DELETE must also leave A-100's two times in place.
        refuse("DELETE", "Project Details", true);
        m_boxes->answers.enqueue(platform::Answer::Yes);
        button("btnDelete")->click();
        QCOMPARE(m_watch->takePlaces(), QStringList{"frmProjectMaintenance.btnDelete_Click"});
        // The project and both its times remain, and it stays selected and shown.
        QCOMPARE(projects(), 2);
        QCOMPARE(timesOf(m_alpha), 2);
        QCOMPARE(selected(), QStringList{"A-100"});
        QCOMPARE(box("txtProjectName")->text(), QStringLiteral("Alpha"));
        // Once the database lets it, the same delete goes through.
        refuse("DELETE", "Project Details", false);
        m_boxes->answers.enqueue(platform::Answer::Yes);
        button("btnDelete")->click();
        QCOMPARE(projects(), 1);
        QCOMPARE(timesOf(m_alpha), 0);
        // The retry removes A-100 and its times, but B-200's time stays.
        QCOMPARE(timesOf(m_beta), 1);
    }

    void keyboardAndScreenReader()
    {
        TR_REQUIRE_ENGINE();
        for (const char* name : {"txtProjectNumber", "txtProjectName", "txtCustomer",
                                 "txtDateCreated", "txtDateClosed", "txtEstimatedLabour",
                                 "txtEstimatedMaterial", "txtEstimatedTravel"}) {
            QLineEdit* edit = box(name);
            bool labelled = false;
            // A box counts as labelled when any label on the screen has it as its buddy.
            for (const QLabel* label : screen()->findChildren<QLabel*>())
                labelled = labelled || label->buddy() == edit;
            QVERIFY2(labelled, name);
            QVERIFY2(!edit->accessibleName().isEmpty(), name);
        }
        QVERIFY(!list()->accessibleName().isEmpty());
        // Tab walks the details in their order.
        select("A-100");
        // Focus is set with the Tab reason, as when the operator tabs into the box.
        box("txtProjectNumber")->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int i = 0; i < 4; ++i) {
            // Each Tab goes to whichever widget holds focus now, so the loop follows the screen's
            // tab order.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, (QStringList{"txtProjectName", "txtProjectDescription", "txtCustomer",
                                      "cboCreatedBy"}));
    }
};

// The test class is declared with Q_OBJECT in this .cpp, so its moc output is included right after
// it.
TR_WIDGETS_TEST_MAIN(TestProjectMaintenance)
#include "test_projectMaintenance.moc"
