// The file permissions as a plain user meets them, for tests that run as
// root: a folder closed to writing refuses a new file.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// For the object's life the test thread is a plain user to the file
// permissions even when it runs as root: the rights that pass over them are
// out of its effective set (kept in the permitted one, to come back).
class PlainUserRights {
public:
    PlainUserRights()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PlainUserRights()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PlainUserRights(const PlainUserRights &) = delete;
    PlainUserRights &operator=(const PlainUserRights &) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
