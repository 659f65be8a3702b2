// Vertex colour times colour, no lighting.
in vec4 v_color;
uniform vec4 _Color;
out vec4 o_color;

void main() { o_color = v_color * _Color; }
