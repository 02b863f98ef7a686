#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

namespace tamsel::render
{
// Gives the file open at fd the extended attributes of the file at oldPath (its ACL, in
// system.posix_acl_access, among them), so that a replaced output stays shared with whom
// it was shared, and with no one else. The file at fd has the old file's permission bits
// already (oldMode). An ACL the new file inherited from its folder, which the old file did
// not have, is removed.
//
// Returns one line naming what could not be kept, or an empty string. Where the ACL
// cannot be kept, the group bits (the ACL's mask) are narrowed to what the owning group
// had, so that no one gains access that the old file did not give.
juce::String keepExtendedAttributes (const juce::String& oldPath, int fd, mode_t oldMode);
} // namespace tamsel::render
