#include "platform/core/Log.h"

int main() {
    cl::log::info("coachline");
    return 0;
}
