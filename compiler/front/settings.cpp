// Compiler settings and streams shared by all phases.
#include "front/settings.h"

#include "front/compilation.h"

CompilerSettings& compilerSettings() { return currentCompilation().settings; }
CompilerStreams& compilerStreams() { return currentCompilation().streams; }

bool zeldExtensions() { return currentCompilation().settings.zeld == 1; }

void resetSettings() {
  Compilation& c = currentCompilation();
  c.settings = CompilerSettings();
  c.streams = CompilerStreams();
}
