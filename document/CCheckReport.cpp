#include "CCheckReport.h"

#include <algorithm>

std::size_t CCheckReport::Passed() const {
    return static_cast<std::size_t>(std::count_if(
        tests.begin(), tests.end(), [](const CTestOutcome& t) { return t.Passed(); }));
}
