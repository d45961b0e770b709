// Placeholder until the picture maker is written.
int main() { return 0; }
