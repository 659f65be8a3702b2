// The Ogg Vorbis decoder (stb_vorbis, from the stb package) compiled once for the engine.
#include <stb/stb_vorbis.h>
