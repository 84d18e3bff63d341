#include "app/startup.h"

int main(int argc, char **argv)
{
    return runKirela(argc, argv);
}
