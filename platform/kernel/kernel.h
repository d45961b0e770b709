// What the rest of the platform asks of the kernel services (start-up and tests).
#pragma once

#include <cstdint>
#include <string>

#include "platform/api.h"
#include "platform/resources.h"

namespace platform::kernel {

// Profile folder: explicit option, else $DOZAR_PROFILE_DIR, else
// $XDG_CONFIG_HOME/dozar, else ~/.config/dozar. Created on first write.
std::string ResolveProfileDir(const std::string& option);
void SetProfileDir(const std::string& dir);
const std::string& ProfileDir();
// Writes the pending profile texts to the disk, one replacement per file: called
// before the message loop asks the driver for input, and at Shutdown. False when a
// file could not be written (said on stderr; the file on the disk stays whole).
bool FlushProfiles();
// How many profile files this process has replaced on the disk so far: a file nobody
// else writes is as it was while this stays (the fuzz targets put theirs back only then).
unsigned long ProfileReplacements();

// The module's resources; returns the module's instance handle.
HINSTANCE RegisterModule(const ResourceTable& table);
const ResourceTable* ModuleResources(HINSTANCE instance);

// Another copy running: true when the lock of that display (see InstanceLockName)
// in folder is already held. The lock is held until ReleaseInstanceLock (or the
// process ends). The folder: $XDG_RUNTIME_DIR/dozar, else the profile folder.
std::string InstanceLockFolder(const std::string& profileDir);
// "dozar-<display>.lock", the display name made safe for a file name (":0" and ":0.0"
// are one display).
std::string InstanceLockName(const std::string& display);
bool AcquireInstanceLock(const std::string& folder, const std::string& display);
void ReleaseInstanceLock();

// Ends the process at once with code, the module's code not run any further (a
// headless script that ran out): output flushed, the instance lock given back.
[[noreturn]] void EndProcess(int code);

// Input method state kept by WINNLSEnableIME.
void SetImeState(bool on);
bool ImeState();

// Code page 932 at the platform's edges.
std::string Cp932ToUtf8(const char* bytes, std::size_t length);
void AppendCp932AsUtf8(const char* bytes, std::size_t length, std::string& out);  // into kept room
std::string Cp932ToUtf8(const char* text);  // zero-terminated
std::string Utf8ToCp932(const std::string& utf8);
// Decodes one character at text (lead byte + trail byte when double-byte).
int Cp932CharLength(const char* text);

// Live kernel objects, for platform::GetLiveCounts.
int LiveLocalBlocks();
int LiveGlobalBlocks();
int LiveFiles();

// GlobalAlloc refuses blocks above this size (a forged size never gets gigabytes).
constexpr std::uint32_t kGlobalBlockLimit = 256u * 1024 * 1024;

// Frees every kernel object (tests, Shutdown).
void ResetKernel();
// Frees what a run of the module made (memory blocks, open files, profile texts,
// faults, the last error) and sets the input method's state, keeping the module, the
// folders and the lock.
void ResetKernelForNextRun(bool imeOn);

}  // namespace platform::kernel
