// A disk that is full on demand, for tests: a file system layer of SQLite's
// placed over the real one for the whole test program. While a Full object
// lives, every write and flush fails the way a full disk makes it fail.
#pragma once

namespace fulldisk {

// Makes the layer the default of this process; call once, before the first
// file is opened: the Jet layer's own file system stands over the default it
// finds at its first opening, and never sees a layer installed later.
void install();

struct Full {
    Full();
    ~Full();
    Full(const Full &) = delete;
    Full &operator=(const Full &) = delete;
};

} // namespace fulldisk
