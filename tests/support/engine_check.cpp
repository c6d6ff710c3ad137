// Linked into every test that touches the database. A run on PostgreSQL without a server to run
// on (TALLYROLL_TEST_PG unset) stops before its first test function with the exit code CTest
// counts as skipped (TALLYROLL_TEST_SKIPPED), so that it can never read as passed.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

[[maybe_unused]] const bool engineChecked = [] {
    const char* engine = std::getenv("TALLYROLL_TEST_ENGINE");
    if (engine && std::strcmp(engine, "postgresql") == 0 && !isSet("TALLYROLL_TEST_PG")) {
        std::fputs("SKIPPED: no PostgreSQL server named in TALLYROLL_TEST_PG (scripts/test "
                   "starts one)\n",
                   stderr);
        std::exit(TALLYROLL_TEST_SKIPPED);
    }
    return true;
}();

} // namespace
