#pragma once
// A 64 KiB tmpfs in /tmp for the tests of a full disk, mounted while the object lives:
// room for an old file and a part of a new one, not for all of it. Mounting needs root;
// elsewhere mounted() is false and the test skips.

#include <string>

#include <sys/mount.h>
#include <unistd.h>

namespace tsc::testing {

class SmallDisk {
public:
    SmallDisk()
    {
        char name[] = "/tmp/tsc-full-XXXXXX";
        if (geteuid() != 0 || !mkdtemp(name))
            return;
        path_ = name;
        if (mount("tmpfs", name, "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
        else
            rmdir(name);
    }
    ~SmallDisk()
    {
        if (mounted_) {
            umount(path_.c_str());
            rmdir(path_.c_str());
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

} // namespace tsc::testing
