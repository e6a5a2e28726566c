#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("Quarvel %s\n", QUARVEL_VERSION);
    return 0;
}
