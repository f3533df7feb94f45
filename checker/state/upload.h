#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "checker/state/verdict.h"

namespace mrv {

// One upload under check: where it stands, what it is called, its
// description and what its check found so far. Made anew for each upload.
struct Upload {
    // The archive being checked, its extension as found, and its date and
    // size when its check began.
    std::string dir;
    std::string name;
    std::string ext;
    std::string old_ext;
    std::optional<std::uint32_t> old_time;
    std::int32_t size = 0;

    std::string pic_desc;                   // a generated picture or module description
    std::array<std::string, 20> base_desc;  // the archive's description from the description list
    bool diz_pending = false;  // a description waits to be written into the archive

    Verdict verdict;
    // Results of the archive steps.
    bool av_secured = false;
    bool password_protected = false;
    bool memory_low = false;
    bool nothing_for_me = false;  // no check claimed the file
    bool skip_dat_once = false;   // the archive just checked is not to be recorded
    // The archive stands converted under the conversion packer's extension
    // while AFTER_CNVT runs: only then does its description-list entry get
    // the new extension.
    bool converted_archive = false;
    bool sfx_unpacked = false;
};

}  // namespace mrv
