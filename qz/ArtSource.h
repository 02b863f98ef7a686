#pragma once

namespace qz
{

/** How an editor hands its embedded art to the framework: the resource table that the
    build generated from assets/ and its lookup. A plain record, copied by value, owning
    nothing.

    The address of the table is also the identity of the art set in the shared art cache,
    so the table must have static storage. A record with a null table, a count of 0 or no
    lookup function stands for an editor without art.
*/
struct ArtSource
{
    using LookupFunction = const char* (*) (const char* identifier, int& sizeInBytes);

    /** The resource identifiers, e.g. BinaryData::namedResourceList. */
    const char* const* names = nullptr;

    /** The number of identifiers in names. */
    int numNames = 0;

    /** Returns a resource's bytes and size by identifier; null and size 0 for an identifier
        that is not in the table (e.g. BinaryData::getNamedResource). */
    LookupFunction getNamedResource = nullptr;
};

} // namespace qz
