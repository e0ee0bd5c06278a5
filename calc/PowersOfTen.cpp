#include "PowersOfTen.h"

// Each entry is the extended value nearest to the exact power of ten (ties to even),
// computed from the exact integer 10^k. 10^0 to 10^27 are exact.

namespace tsc {

namespace {

// 10^0 … 10^31
const long double kSmall[] = {
    0x8000000000000000p-63L, // 1e0
    0xa000000000000000p-60L, // 1e1
    0xc800000000000000p-57L, // 1e2
    0xfa00000000000000p-54L, // 1e3
    0x9c40000000000000p-50L, // 1e4
    0xc350000000000000p-47L, // 1e5
    0xf424000000000000p-44L, // 1e6
    0x9896800000000000p-40L, // 1e7
    0xbebc200000000000p-37L, // 1e8
    0xee6b280000000000p-34L, // 1e9
    0x9502f90000000000p-30L, // 1e10
    0xba43b74000000000p-27L, // 1e11
    0xe8d4a51000000000p-24L, // 1e12
    0x9184e72a00000000p-20L, // 1e13
    0xb5e620f480000000p-17L, // 1e14
    0xe35fa931a0000000p-14L, // 1e15
    0x8e1bc9bf04000000p-10L, // 1e16
    0xb1a2bc2ec5000000p-7L, // 1e17
    0xde0b6b3a76400000p-4L, // 1e18
    0x8ac7230489e80000p+0L, // 1e19
    0xad78ebc5ac620000p+3L, // 1e20
    0xd8d726b7177a8000p+6L, // 1e21
    0x878678326eac9000p+10L, // 1e22
    0xa968163f0a57b400p+13L, // 1e23
    0xd3c21bcecceda100p+16L, // 1e24
    0x84595161401484a0p+20L, // 1e25
    0xa56fa5b99019a5c8p+23L, // 1e26
    0xcecb8f27f4200f3ap+26L, // 1e27
    0x813f3978f8940984p+30L, // 1e28
    0xa18f07d736b90be5p+33L, // 1e29
    0xc9f2c9cd04674edfp+36L, // 1e30
    0xfc6f7c4045812296p+39L, // 1e31
};

// 10^(32·k), k = 0 … 15
const long double kMiddle[] = {
    0x8000000000000000p-63L, // 1e0
    0x9dc5ada82b70b59ep+43L, // 1e32
    0xc2781f49ffcfa6d5p+149L, // 1e64
    0xefb3ab16c59b14a3p+255L, // 1e96
    0x93ba47c980e98ce0p+362L, // 1e128
    0xb616a12b7fe617aap+468L, // 1e160
    0xe070f78d3927556bp+574L, // 1e192
    0x8a5296ffe33cc930p+681L, // 1e224
    0xaa7eebfb9df9de8ep+787L, // 1e256
    0xd226fc195c6a2f8cp+893L, // 1e288
    0x81842f29f2cce376p+1000L, // 1e320
    0x9fa42700db900ad2p+1106L, // 1e352
    0xc4c5e310aef8aa17p+1212L, // 1e384
    0xf28a9c07e9b09c59p+1318L, // 1e416
    0x957a4ae1ebf7f3d4p+1425L, // 1e448
    0xb83ed8dc0795a262p+1531L, // 1e480
};

// 10^(512·k), k = 0 … 9
const long double kLarge[] = {
    0x8000000000000000p-63L, // 1e0
    0xe319a0aea60e91c7p+1637L, // 1e512
    0xc976758681750c17p+3338L, // 1e1024
    0xb2b8353b3993a7e4p+5039L, // 1e1536
    0x9e8b3b5dc53d5de5p+6740L, // 1e2048
    0x8ca554c020a1f0a6p+8441L, // 1e2560
    0xf9895d25d88b5a8bp+10141L, // 1e3072
    0xdd5dc8a2bf27f3f8p+11842L, // 1e3584
    0xc46052028a20979bp+13543L, // 1e4096
    0xae3511626ed559f0p+15244L, // 1e4608
};

} // namespace

long double powerOfTenSmall(int k) { return kSmall[k]; }
long double powerOfTenMiddle(int k) { return kMiddle[k]; }
long double powerOfTenLarge(int k) { return kLarge[k]; }

} // namespace tsc
