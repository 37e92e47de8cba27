// Compiler settings and streams shared by all phases.
#include "front/settings.h"

#include "front/compilation.h"

bool zeldExtensions(Compilation& comp) { return comp.settings.zeld == 1; }

void resetSettings(Compilation& comp) {
  comp.settings = CompilerSettings();
  comp.streams = CompilerStreams();
}
