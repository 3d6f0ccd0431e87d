#include "host/shade/shader.h"

void BaseShader::CombineComponents(ShadeContext& /*sc*/, IllumParams& ip) {
    ip.finalC = ip.ambIllumOut + ip.diffIllumOut + ip.selfIllumOut + ip.specIllumOut +
                ip.reflIllumOut + ip.transIllumOut;
}

void Shader::ShadeReflection(ShadeContext& /*sc*/, IllumParams& ip, Color& mapClr) {
    ip.reflIllumOut = mapClr * ip.reflectAmt;
}

void Shader::ShadeTransmission(ShadeContext& /*sc*/, IllumParams& ip, Color& mapClr,
                               float attenuation) {
    ip.transIllumOut = mapClr * (ip.transmissionAmt * attenuation);
}
