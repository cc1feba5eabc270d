# The README's two commands, "sh tools/setup.sh run [FILE=name]" and "sh tools/setup.sh
# test", install what is missing (make too) and then run these targets:
#   make run [FILE=name]   set up, build and start the editor
#   make test              set up, build and run every test
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-san/.
BUILD := $(if $(SANITIZE),build-san,build)
CMAKE_FLAGS := -G Ninja $(if $(SANITIZE),-DNORVA_SANITIZE=ON,)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: setup build run test clean

setup:
	@sh tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/norva $(if $(FILE),"$(FILE)")

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

clean:
	rm -rf build build-san
