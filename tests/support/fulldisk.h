// A disk that is full on demand, for tests: a file system layer of SQLite's
// placed over the real one for the whole test program. While a Full object
// lives, every write and flush fails the way a full disk makes it fail.
#pragma once

namespace fulldisk {

// Makes the layer the default of this process; call once, before opening.
void install();

struct Full {
    Full();
    ~Full();
    Full(const Full &) = delete;
    Full &operator=(const Full &) = delete;
};

} // namespace fulldisk
