#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mrv {

// The rules of DOS 8.3 names: which bytes a name may hold, how DOS matches a
// wildcard, and the short alias a long host name appears under.

// A byte DOS accepts in a file name: letters, digits, ! # $ % & ' ( ) - @ ^ _
// ` { } ~ and the CP437 bytes 80h..FFh.
bool IsDosNameChar(unsigned char c);

enum class Wildcards { Allowed, Refused };
enum class Truncation { LikeDos, Refused };

// The canonical form of one path component: ASCII letters upper-cased and
// checked against the 8.3 rules. DOS itself cuts a longer name to 8 and a
// longer extension to 3 characters (Truncation::LikeDos); with
// Truncation::Refused such a name is invalid. "." and ".." pass unchanged.
// Nothing when the component holds a byte DOS refuses.
std::optional<std::string> CanonicalDosName(std::string_view component, Wildcards wildcards,
                                            Truncation truncation);

// True when a name (already canonical) matches a DOS pattern the way DOS's
// directory search does: both are spread into the 11-character blank-padded
// form, "*" fills the rest of its part with "?", and "?" matches any
// character including the padding, so "?" also matches "no character" at the
// end of a part. "*.*" matches every name; "*" and "FOO." only names without
// an extension.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// The k-th short alias candidate (k >= 1) for a host name that is not a valid
// 8.3 name, computed from that name alone: up to three characters of the
// name, "~", four base-36 digits of a hash of the whole host name (k varies the
// hash when an earlier candidate is taken), and up to three characters of the
// last extension. Characters DOS refuses become "_", blanks and dots are
// dropped, trailing dots and blanks do not count ("x.com." keeps .COM):
// "My Long Name.tar.gz" -> "MYL~xxxx.GZ".
std::string AliasCandidate(std::string_view host_name, int k);

// The hash inside an alias (exposed for the tests that pin it down).
std::uint32_t AliasHash(std::string_view host_name, int k);

}  // namespace mrv
