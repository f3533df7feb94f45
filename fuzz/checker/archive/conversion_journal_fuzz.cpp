// The note a node keeps of a conversion under way (MRVJOB.<node>): a run
// that was killed leaves it, and the next run reads it before anything else.
// A damaged note must be refused, never acted on, and a note that is taken
// must say again what it was read from.
#include <cstdlib>

#include "checker/archive/conversion_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto journal = mrv::ConversionJournal::Decode(std::span(data, size), "001");
    if (!journal) return 0;
    const auto again = mrv::ConversionJournal::Decode(journal->Encode(), "001");
    if (!again || again->Encode() != journal->Encode()) std::abort();
    return 0;
}
