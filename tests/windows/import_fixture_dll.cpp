// The DLL import_fixture.exe needs beside it.
__declspec(dllexport) int rcg_fixture_value() { return 42; }
