// The terminal program's entry (a stand-in until the front end is built).
int main() { return 0; }
