// The hours typed into the time entry dialog, in the system's number format: any text is either
// taken as hours from 0 to 24 (two decimals, single precision) or refused with one of the
// dialog's two messages; hours taken show in the dialog as a text that is taken as the same
// hours again.

#include "fuzz/fuzz_support.h"
#include "timesheet/timesheetCode.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Typed input = fuzz::typed(data, size);
    QLocale::setDefault(input.locale);
    const timesheetCode::TypedHours typed = timesheetCode::readEntryHours(input.text);
    if (!typed.hours) {
        if (typed.refusal != QLatin1String("You must include time for each timesheet entry") &&
            typed.refusal != QLatin1String("Time must be between 0 and 24 hours"))
            fuzz::broken("refused without the dialog's message", input.text);
        return 0;
    }
    if (!typed.refusal.isEmpty())
        fuzz::broken("hours taken with a refusal", input.text);
    const float hours = *typed.hours;
    if (!std::isfinite(hours) || hours < 0 || hours > 24 || std::signbit(hours))
        fuzz::broken("hours out of range taken", input.text);
    // The list shows two decimals: the hours taken are exactly what it shows.
    const QString shown = timesheetCode::formatHours(hours);
    if (timesheetCode::readEntryHours(shown).hours != hours)
        fuzz::broken("the list's hours read differently",
                     input.text + QStringLiteral(" / ") + shown);
    // Opened again, the dialog shows the hours in its own form; OK takes the same hours.
    const QString again = timesheetCode::formatDialogHours(hours);
    const timesheetCode::TypedHours reread = timesheetCode::readEntryHours(again);
    if (reread.hours != hours)
        fuzz::broken("the dialog's hours read differently",
                     input.text + QStringLiteral(" / ") + again);
    return 0;
}
