// The date boxes of project maintenance, in the system's date format: any text is a date or none,
// and a date taken is shown as a text that is taken as the same date again (a date that could
// not be read back would change, or be refused, the next time its box is left).

#include "fuzz/fuzz_support.h"
#include "maintenance/boxRules.h"
#include "records/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Typed input = fuzz::typed(data, size);
    const std::optional<QDate> date = projectMaintenanceCode::readDate(input.text, input.locale);
    if (!date)
        return 0;
    if (!date->isValid())
        fuzz::broken("an invalid date taken", input.text);
    const QString shown = projectMaintenanceCode::dateText(*date, input.locale);
    if (*date == records::nullDate()) {
        if (!shown.isEmpty())
            fuzz::broken("the empty date shows as a date", shown);
        return 0;
    }
    const std::optional<QDate> again = projectMaintenanceCode::readDate(shown, input.locale);
    if (again != date)
        fuzz::broken("a date reads differently when shown",
                     input.text + QStringLiteral(" / ") + shown + QStringLiteral(" / ") +
                         (again ? again->toString(Qt::ISODate) : QStringLiteral("(none)")));
    return 0;
}
