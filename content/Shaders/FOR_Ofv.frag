#include "FOR_Ofv.glsl"

void main() { o_color = FanColor(); }
