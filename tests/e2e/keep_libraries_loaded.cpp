// Preloaded into the game by the end-to-end tests of the sanitizer build. A library loaded
// at run time (on a display of depth 30, Mesa's software OpenGL driver behind SDL's window
// surface) keeps memory in its own variables; once it is unloaded, LeakSanitizer finds that
// memory unreferenced and reports it as leaked from an "<unknown module>". With dlclose doing
// nothing, every library stays mapped until the leak check: what a library still holds is
// not reported, and a real leak is reported under the library's name.
extern "C" int dlclose(void*) { return 0; }
