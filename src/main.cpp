// Placeholder until the program's entry point is written.
int main() { return 0; }
