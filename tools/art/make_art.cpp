// Placeholder: the art tool writes nothing yet.
int main() { return 0; }
