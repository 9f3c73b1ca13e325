// Turns a file into a C++ source that registers its bytes as a named program resource
// (platform/resources.h), the way a Windows program carries resources in its image.
//
//   embed INPUT OUTPUT.cpp NAME TYPE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: embed INPUT OUTPUT.cpp NAME TYPE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string temp = std::string(argv[2]) + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "embed: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out, "// Generated at build time: the resource %s of type %s. Do not edit.\n", argv[3], argv[4]);
  std::fprintf(out, "#include \"platform/resources.h\"\n\nnamespace {\n\n");
  std::fprintf(out, "alignas(16) const unsigned char kData[] = {\n");
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::fprintf(out, "%u,", static_cast<unsigned char>(bytes[i]));
    if (i % 24 == 23) std::fputc('\n', out);
  }
  if (bytes.empty()) std::fprintf(out, "0");
  std::fprintf(out, "\n};\n\n");
  std::fprintf(out, "const resources::Registration kRegistration(u\"%s\", u\"%s\", kData, %zuu);\n\n", argv[3], argv[4],
               bytes.size());
  std::fprintf(out, "}  // namespace\n");
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "embed: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
