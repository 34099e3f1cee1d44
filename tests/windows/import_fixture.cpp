// A program that needs a DLL of its own: check_imports.sh must reject it.
__declspec(dllimport) int rcg_fixture_value();

int main() { return rcg_fixture_value() == 42 ? 0 : 1; }
