// The module's identity and its resources, as the platform finds them.
#include "resources/module_resources.h"

const platform::ResourceTable& DozarResources() {
  static const platform::ResourceTable table{
      "DOZAR",
      "SCRNSAVE :DA REZEZEVAV",
      DozarStrings(),
      DozarIcons(),
      DozarDialogs(),
      DozarExports(),
  };
  return table;
}
