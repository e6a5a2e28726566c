#include "quarvel/Entry.h"

int main(int argc, char** argv)
{
    return quarvel::app::Entry::run(argc, argv);
}
