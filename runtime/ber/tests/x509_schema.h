// The certificate schema of data/x509.asn as metatable records, built the way
// the translator lays them out (explicit default tagging). Used by the tests
// and the benchmarks when no compiled module file is at hand.
#pragma once

#include "schema_builder.h"

namespace zeltest {

struct X509Module {
    Symbols syms;
    // Takes a reference to syms, so syms has to stay declared above it: members are initialised in
    // declaration order.
    Module m{syms, "CertificateModule", ZEL_EXPLICIT};
    moddef* def = nullptr;

    // The nesting of the lambdas mirrors the nesting of the ASN.1 types. Types refer to each other
    // by name, so one can be used before it is defined, as Certificate does with TBSCertificate.
    // Component order within a SEQUENCE is significant, because it is the order in which the
    // elements appear in the stream.
    X509Module() {
        namespace mt = zel::meta;
        m.type("Certificate", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.ref("tbsCertificate", "TBSCertificate"); });
                m.component([&] { m.ref("signatureAlgorithm", "AlgorithmIdentifier"); });
                m.component([&] { m.bitString("signatureValue"); });
            });
        });
        m.type("TBSCertificate", [&] {
            m.sequence("SEQUENCE", [&] {
                // The explicit [0] wraps a complete INTEGER, so version 3 arrives as A0 03 02 01
                // 02. When the element is absent the value is 0, that is v1, and serialNumber
                // comes first.
                m.defaulted([&] { m.explicitTag("version", 0, 0, [&] { m.ref("Version", "Version"); }); },
                            [&] { m.intValue(0); });
                m.component([&] { m.ref("serialNumber", "CertificateSerialNumber"); });
                m.component([&] { m.ref("signature", "AlgorithmIdentifier"); });
                m.component([&] { m.ref("issuer", "Name"); });
                m.component([&] { m.ref("validity", "Validity"); });
                m.component([&] { m.ref("subject", "Name"); });
                m.component([&] { m.ref("subjectPublicKeyInfo", "SubjectPublicKeyInfo"); });
                m.optional([&] {
                    // The module default is explicit tagging, so implicit has to be asked for
                    // here. The tag [1] replaces that of the BIT STRING instead of wrapping it,
                    // giving a single element.
                    m.implicitTag("issuerUniqueID", 0, 1, [&] { m.ref("UniqueIdentifier", "UniqueIdentifier"); });
                });
                m.optional([&] {
                    m.implicitTag("subjectUniqueID", 0, 2, [&] { m.ref("UniqueIdentifier", "UniqueIdentifier"); });
                });
                // Explicit again: [3] encloses the whole SEQUENCE OF, which keeps its own tag
                // inside.
                m.optional([&] { m.explicitTag("extensions", 0, 3, [&] { m.ref("Extensions", "Extensions"); }); });
            });
        });
        // The stored number is one less than the version in the name, so v3 is 2.
        m.type("Version", [&] { m.numbered(mt::INTEGER, "INTEGER", {{"v1", 0}, {"v2", 1}, {"v3", 2}}); });
        m.type("CertificateSerialNumber", [&] { m.integer("INTEGER"); });
        m.type("UniqueIdentifier", [&] { m.bitString("BIT STRING"); });
        m.type("AlgorithmIdentifier", [&] {
            m.sequence("SEQUENCE", [&] {
                // Carries the result of oid() from the first component to the second, which names
                // it as the field that governs the ANY. Both lambdas capture it by reference, so
                // the oid component has to come first; otherwise 0 would be passed on.
                uint16_t algorithm = 0;
                m.component([&] { algorithm = m.oid("algorithm"); });
                m.optional([&] { m.anyDefinedBy("parameters", algorithm); });
            });
        });
        // A CHOICE has no tag of its own, so a Name in the stream begins directly with the
        // SEQUENCE tag of RDNSequence.
        m.type("Name", [&] { m.choice("CHOICE", [&] { m.alternative([&] { m.ref("rdnSequence", "RDNSequence"); }); }); });
        m.type("RDNSequence", [&] {
            m.sequenceOf("SEQUENCE OF", [&] { m.ref("RelativeDistinguishedName", "RelativeDistinguishedName"); });
        });
        m.type("RelativeDistinguishedName", [&] {
            m.setOf("SET OF", [&] { m.ref("AttributeTypeAndValue", "AttributeTypeAndValue"); });
        });
        m.type("AttributeTypeAndValue", [&] {
            m.sequence("SEQUENCE", [&] {
                // Same link as in AlgorithmIdentifier, but here the value is mandatory.
                uint16_t type = 0;
                m.component([&] { type = m.oid("type"); });
                m.component([&] { m.anyDefinedBy("value", type); });
            });
        });
        m.type("Validity", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.ref("notBefore", "Time"); });
                m.component([&] { m.ref("notAfter", "Time"); });
            });
        });
        m.type("Time", [&] {
            m.choice("CHOICE", [&] {
                // The tag in the stream selects the alternative: 23 is UTCTime and 24
                // GeneralizedTime, the universal numbers that tagName lists too.
                m.alternative([&] { m.charString("utcTime", 23); });
                m.alternative([&] { m.charString("generalTime", 24); });
            });
        });
        m.type("SubjectPublicKeyInfo", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.ref("algorithm", "AlgorithmIdentifier"); });
                m.component([&] { m.bitString("subjectPublicKey"); });
            });
        });
        m.type("Extensions", [&] { m.sequenceOf("SEQUENCE OF", [&] { m.ref("Extension", "Extension"); }); });
        m.type("Extension", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.oid("extnID"); });
                // DER leaves out a value equal to its default, so a non-critical extension has
                // extnValue right after extnID.
                m.defaulted([&] { m.boolean("critical"); }, [&] { m.booleanValue(false); });
                m.component([&] { m.octetString("extnValue"); });
            });
        });
        // Comes after the last type has been described; def stays null until finish() returns the
        // module that the tests register with ZELaddmodule.
        syms.freeze();
        def = m.finish();
    }
};

}  // namespace zeltest
