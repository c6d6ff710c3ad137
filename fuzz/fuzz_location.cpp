// The database location as the settings file or the options screen gives it: any text either
// parses or is refused with a Failure, and what parses reads the same when written out again.

#include "errors/failure.h"
#include "fuzz/fuzz_support.h"
#include "store/engine.h"

namespace {

bool same(const Location& a, const Location& b)
{
    // Server names are compared as the resolver does, regardless of letter case.
    return a.engine == b.engine && a.path == b.path && a.user == b.user &&
           a.host.compare(b.host, Qt::CaseInsensitive) == 0 && a.port == b.port &&
           a.database == b.database;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Half the runs as UTF-8 (what a settings file holds), half as raw code units.
    const QString text =
        size > 0 && (data[0] & 1)
            ? QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1))
            : fuzz::utf16(data, size);
    Location first;
    try {
        first = Location::parse(text);
    } catch (const Failure&) {
        return 0;
    }
    if (first.engine == Engine::PostgreSQL && (first.port < 0 || first.port > 65535))
        fuzz::broken("a port out of range was taken", text);
    Location again;
    try {
        again = Location::parse(first.toString());
    } catch (const Failure& f) {
        fuzz::broken("a parsed location was refused when read again",
                     first.toString() + QStringLiteral(" / ") + f.description());
    }
    if (!same(first, again))
        fuzz::broken("a location reads differently when written out", text);
    return 0;
}
