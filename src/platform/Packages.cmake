# Outside packages the engine stands on (all from Debian; scripts/setup installs them).
find_package(nlohmann_json 3 REQUIRED)
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(cl_engine SYSTEM PUBLIC ${GLM_INCLUDE_DIR} ${CLI11_INCLUDE_DIR})
target_link_libraries(cl_engine PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(cl_engine PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)  # single precision: libBullet*.so
target_link_libraries(cl_engine PUBLIC PkgConfig::BULLET)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)  # the length and the check of Ogg music
target_link_libraries(cl_engine PUBLIC PkgConfig::VORBISFILE)
find_package(TinyGLTF REQUIRED)  # glTF 2.0 models: Debian builds it as a shared library
target_link_libraries(cl_engine PUBLIC TinyGLTF::TinyGLTF)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)  # reading textures (and checking them)
target_link_libraries(cl_engine PUBLIC PkgConfig::SPNG)
