// SPDX-License-Identifier: MIT
#include "host/dos/file_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <string>

#include "host/dos/file_layer.h"
#include "host/dos/temporary_file.h"
#include "host/dos/write_all.h"

std::string LockFileOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  const std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  return HostFolderOf(hostPath) + "/." + base + ".LCK";
}

// Whether the file system of `fd` may keep its locks to this machine: FUSE (sshfs, bindfs,
// and others that take no locks of their own), SMB/CIFS, NFS (mounted nolock or local_lock),
// 9P. A local disk's locks are the kernel's own and always hold.
bool LocksMayStayLocal(int fd) {
  constexpr long kFuse = 0x65735546;
  constexpr long kNfs = 0x6969;
  constexpr long kSmb = 0x517B;
  constexpr long kSmb2 = 0xFE534D42;
  constexpr long kCifs = 0xFF534D42;
  constexpr long kNinePee = 0x01021997;
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  const long type = static_cast<long>(info.f_type);
  return type == kFuse || type == kNfs || type == kSmb || type == kSmb2 || type == kCifs || type == kNinePee;
}

namespace {

// The lock file beside the file, a held one waited for `held` milliseconds and a troubled
// one `grace`; `trouble`, when
// given, says what stood in the way. Gives false only for a lock file in the way.
bool TakeLockFileBeside(FileState& state, LockTrouble* trouble, long grace, long held) {
  if (state.lockFile || state.hostPath.empty()) return true;
  LockFileTrouble found;
  const LockFileResult result = TakeLockFile(LockFileOf(state.hostPath), found, grace, held);
  state.lockFile = result == LockFileResult::Taken;
  if (result != LockFileResult::InTheWay) return true;
  if (trouble != nullptr) {
    trouble->path = found.path;
    trouble->maker = found.maker;
    trouble->age = found.age;
    trouble->what = found.what;
  }
  return false;
}

}  // namespace

bool LockFile(TextFile& file, LockTrouble* trouble, long grace) {
  FileState& state = State(file);
  if (state.fd < 0 || !state.regular) return true;
  if (state.locked) return true;
  bool own = true;
  while (flock(state.fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    own = false;
    break;
  }
  if (state.shared) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(state.fd, F_OFD_SETLKW, &whole) != 0 && errno == EINTR) {
    }
  }
  state.locked = true;
  if (!state.shared && own) return true;
  return TakeLockFileBeside(state, trouble, grace, kLockFileHeldWait);
}

bool LockFileAgain(TextFile& file, LockTrouble* trouble, long grace) {
  FileState& state = State(file);
  if (!state.locked) return LockFile(file, trouble, grace);
  return TakeLockFileBeside(state, trouble, grace, grace);
}

void LockFileBeside(TextFile& file) {
  FileState& state = State(file);
  if (state.locked) TakeLockFileBeside(state, nullptr, kLockFileGrace, kLockFileHeldWait);
}

void UnlockFile(TextFile& file) {
  FileState& state = State(file);
  if (!state.locked) return;
  if (state.lockFile) GiveUpLockFile();
  state.lockFile = false;
  if (state.shared) {
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    fcntl(state.fd, F_OFD_SETLK, &whole);
  }
  flock(state.fd, LOCK_UN);
  state.locked = false;
}
