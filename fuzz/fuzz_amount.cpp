// The budget boxes of project maintenance, in the system's number format: any text is an amount,
// no number, or beyond the range of currency (a Failure, Overflow); an amount taken is shown as a
// text that is taken as the same amount again, and the total of amounts is exact or an Overflow.
// The records' own amount text (Currency::parse, toString) reads back the same way.

#include "errors/failure.h"
#include "fuzz/fuzz_support.h"
#include "maintenance/boxRules.h"
#include "records/currency.h"

namespace {

std::optional<Currency> read(const QString& text, const QLocale& locale, bool* overflow)
{
    *overflow = false;
    try {
        return projectMaintenanceCode::readAmount(text, locale);
    } catch (const Failure& f) {
        if (f.number() != Failure::Overflow)
            fuzz::broken("a failure other than Overflow",
                         text + QStringLiteral(" / ") + f.description());
        *overflow = true;
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Typed input = fuzz::typed(data, size);
    bool overflow = false;
    const std::optional<Currency> amount = read(input.text, input.locale, &overflow);
    if (amount) {
        const QString shown = projectMaintenanceCode::amountText(*amount, input.locale);
        const std::optional<Currency> again = read(shown, input.locale, &overflow);
        if (again != amount)
            fuzz::broken("a budget reads differently when shown",
                         input.text + QStringLiteral(" / ") + shown);
        // The total: twice the amount, exact or an Overflow, never wrapped round.
        try {
            const Currency sum = projectMaintenanceCode::addAmounts(*amount, *amount);
            if (sum.tenThousandths / 2 != amount->tenThousandths)
                fuzz::broken("the total wrapped round", input.text);
        } catch (const Failure& f) {
            if (f.number() != Failure::Overflow)
                fuzz::broken("a total failed other than with Overflow", input.text);
        }
    }

    if (const std::optional<Currency> record = Currency::parse(input.text)) {
        const QString text = record->toString();
        if (Currency::parse(text) != record)
            fuzz::broken("an amount reads differently when written",
                         input.text + QStringLiteral(" / ") + text);
    }
    return 0;
}
