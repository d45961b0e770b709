// The module registry: resources, exports and procedure instances.
#include <vector>

#include "platform/api.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/trace.h"

namespace platform::kernel {
namespace {

// Index + 1 is the module's instance handle.
std::vector<const ResourceTable*>& Modules() {
  // Only addresses are kept, so a registered table must outlive its entry here.
  static std::vector<const ResourceTable*> modules;
  return modules;
}

}  // namespace

HINSTANCE RegisterModule(const ResourceTable& table) {
  auto& modules = Modules();
  // Tables are told apart by address: registering the same one again gives back its first handle,
  // while an equal copy elsewhere gets a new one.
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (modules[i] == &table) return static_cast<HINSTANCE>(i + 1);
  modules.push_back(&table);
  return static_cast<HINSTANCE>(modules.size());
}

const ResourceTable* ModuleResources(HINSTANCE instance) {
  const auto& modules = Modules();
  // Valid handles run from 1 to the number of modules; with two registered, 2 reads entry 1 and 3
  // gives null.
  if (instance == 0 || instance > modules.size()) return nullptr;
  return modules[instance - 1];
}

// Numbering starts again at 1 afterwards, so a handle kept from before may come to name another
// module.
void ResetModules() { Modules().clear(); }

}  // namespace platform::kernel

HMODULE GetModuleHandle(LPCSTR name) {
  // An integer resource value is a number in pointer form, so it must be turned away before
  // lstrcmpi reads it as text.
  if (name == nullptr || IS_INTRESOURCE(name)) return 0;
  const auto& modules = platform::kernel::Modules();
  // Letter case is ignored and the earliest registered match wins; 0 means not found.
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (modules[i]->moduleName != nullptr && lstrcmpi(modules[i]->moduleName, name) == 0)
      return static_cast<HMODULE>(i + 1);
  return 0;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const platform::ResourceTable* table = platform::kernel::ModuleResources(module);
  // Ordinals are not kept; only names are exported.
  if (table == nullptr || name == nullptr || IS_INTRESOURCE(name)) return nullptr;
  for (const auto& e : table->exports)
    if (e.name != nullptr && lstrcmpi(e.name, name) == 0) return e.proc;
  return nullptr;
}

// A thunk is the procedure itself here; it can only fail when told to.
static FARPROC MakeProcInstanceUntraced(FARPROC proc, HINSTANCE /*instance*/) {
  if (platform::fault::ShouldFail(platform::fault::Call::MakeProcInstance)) return nullptr;
  return proc;
}

// Nothing to release, since MakeProcInstance hands back the procedure it was given.
static void FreeProcInstanceUntraced(FARPROC /*proc*/) {}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) {
  DOZAR_TRACE(t, "MakeProcInstance", proc, instance);
  return t(MakeProcInstanceUntraced(proc, instance));
}

void FreeProcInstance(FARPROC proc) {
  DOZAR_TRACE(t, "FreeProcInstance", proc);
  FreeProcInstanceUntraced(proc);
}
