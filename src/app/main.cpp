// Placeholder entry point; the program run replaces it.
int main() { return 0; }
