// A catalogue as anyone may have edited it: it is read without a fault, and
// every message it holds translates to its msgstr, or to itself when that is
// empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/base/po_catalogue.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::PoCatalogue catalogue = platform::PoCatalogue::parse(text);
    for (const auto& [id, str] : catalogue.messages()) {
        fuzz::check(!id.empty(), "the header is no message");
        fuzz::check(catalogue.translate(id) == (str.empty() ? id : str), "a message translates to its msgstr");
    }
    return 0;
}
