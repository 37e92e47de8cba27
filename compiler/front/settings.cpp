// Compiler settings and streams shared by all phases.
#include "front/settings.h"

CompilerSettings compilerSettings;
CompilerStreams compilerStreams;

void resetSettings() {
  compilerSettings = CompilerSettings();
  compilerStreams = CompilerStreams();
}
