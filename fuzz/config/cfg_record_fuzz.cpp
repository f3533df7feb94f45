// The configuration record: decoding arbitrary bytes, the round trip of a
// record that decodes, and READCONFIG over a file holding the bytes.
#include <cstdlib>
#include <span>

#include "config/cfg_record.h"
#include "config/read_config.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto record = mrv::CfgRecord::Decode(bytes)) {
        // Every byte is kept as stored, so encoding gives the input back.
        const auto again = record->Encode();
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
    }
    mrv::fuzz::FuzzDrive::Get().put("FUZZ.CFG", data, size);
    mrv::ConfigState state;
    state.HomeDir = "C:\\";
    state.ProgramName = "MORVANTE";
    (void)mrv::READCONFIG(state, "C:\\FUZZ.CFG", false);
    return 0;
}
