#include "KeptAttributes.h"
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace tamsel::render
{
namespace
{
constexpr auto aclName = "system.posix_acl_access";

// The largest list and value the kernel hands out: the cost of a hostile file is bounded.
constexpr std::size_t largestAttributeBytes = 65536;

std::vector<char> readList (const char* path)
{
    std::vector<char> names (largestAttributeBytes);
    const auto bytes = ::listxattr (path, names.data(), names.size());
    names.resize (bytes > 0 ? (std::size_t) bytes : 0);
    return names;
}

// The owning group's permissions in an ACL as the kernel stores it: a version, then
// entries of a 16-bit tag, 16-bit permissions and a 32-bit id. Without one, none.
mode_t owningGroupBits (const std::vector<char>& acl)
{
    constexpr std::uint16_t groupObject = 0x04;

    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8)
    {
        std::uint16_t tag, permissions;
        std::memcpy (&tag, acl.data() + at, 2);
        std::memcpy (&permissions, acl.data() + at + 2, 2);

        if (tag == groupObject)
            return (mode_t) (permissions & 07);
    }

    return 0;
}
} // namespace

juce::String keepExtendedAttributes (const juce::String& oldPath, int fd, mode_t oldMode)
{
    const auto* path = oldPath.toRawUTF8();
    const auto names = readList (path);
    juce::StringArray lost;
    juce::String reason;
    bool hadAcl = false;

    for (std::size_t at = 0; at < names.size(); at += std::strlen (names.data() + at) + 1)
    {
        const auto* name = names.data() + at;
        std::vector<char> value (largestAttributeBytes);
        const auto bytes = ::getxattr (path, name, value.data(), value.size());

        if (bytes < 0)
            continue; // gone since the list was read

        value.resize ((std::size_t) bytes);
        const auto isAcl = std::strcmp (name, aclName) == 0;
        hadAcl = hadAcl || isAcl;

        if (::fsetxattr (fd, name, value.data(), value.size(), 0) == 0)
            continue;

        lost.add (name);
        reason = juce::String (std::strerror (errno));

        // The group bits are the ACL's mask: alone they would give the owning group what
        // the named users and groups had.
        if (isAcl)
            (void) ::fchmod (fd, (oldMode & ~(mode_t) 070) | ((oldMode & 070) & (owningGroupBits (value) << 3)));
    }

    if (! hadAcl)
        (void) ::fremovexattr (fd, aclName);

    if (lost.isEmpty())
        return {};

    return "kept the permission bits but not " + lost.joinIntoString (", ") + " (" + reason + ")";
}
} // namespace tamsel::render
