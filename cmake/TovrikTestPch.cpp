// The host of the test sources' precompiled header (TovrikTesting.cmake):
// built once, never run.
int main() { return 0; }
