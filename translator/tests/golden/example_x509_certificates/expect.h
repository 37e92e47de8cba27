
/***********************************************************/
/* Defined constants for the types and values in module Example-Certificates */
/***********************************************************/


/* type: Certificate of the module: Example-Certificates */
#define Example_Certificates_Certificate 0
#define Example_Certificates_Certificate_SEQUENCE 4
#define Example_Certificates_Certificate_SEQUENCE_signatureValue_BIT_STRING 36

/* type: TBSCertificate of the module: Example-Certificates */
#define Example_Certificates_TBSCertificate 43
#define Example_Certificates_TBSCertificate_SEQUENCE 47
#define Example_Certificates_TBSCertificate_SEQUENCE_version_EXPLICIT 61

/* type: Version of the module: Example-Certificates */
#define Example_Certificates_Version 228
#define Example_Certificates_Version_INTEGER 232

/* type: CertificateSerialNumber of the module: Example-Certificates */
#define Example_Certificates_CertificateSerialNumber 262
#define Example_Certificates_CertificateSerialNumber_INTEGER 266

/* type: UniqueIdentifier of the module: Example-Certificates */
#define Example_Certificates_UniqueIdentifier 272
#define Example_Certificates_UniqueIdentifier_BIT_STRING 276

/* type: AlgorithmIdentifier of the module: Example-Certificates */
#define Example_Certificates_AlgorithmIdentifier 282
#define Example_Certificates_AlgorithmIdentifier_SEQUENCE 286
#define Example_Certificates_AlgorithmIdentifier_SEQUENCE_algorithm_OBJECT_IDENTIFIER 298
#define Example_Certificates_AlgorithmIdentifier_SEQUENCE_parameters_ANY_DEFINED_BY 306

/* type: Validity of the module: Example-Certificates */
#define Example_Certificates_Validity 313
#define Example_Certificates_Validity_SEQUENCE 317

/* type: Time of the module: Example-Certificates */
#define Example_Certificates_Time 346
#define Example_Certificates_Time_CHOICE 350
#define Example_Certificates_Time_CHOICE_utcTime_CharacterString 360
#define Example_Certificates_Time_CHOICE_generalTime_CharacterString 370

/* type: SubjectPublicKeyInfo of the module: Example-Certificates */
#define Example_Certificates_SubjectPublicKeyInfo 377
#define Example_Certificates_SubjectPublicKeyInfo_SEQUENCE 381
#define Example_Certificates_SubjectPublicKeyInfo_SEQUENCE_subjectPublicKey_BIT_STRING 403

/* type: Name of the module: Example-Certificates */
#define Example_Certificates_Name 410
#define Example_Certificates_Name_CHOICE 414

/* type: RDNSequence of the module: Example-Certificates */
#define Example_Certificates_RDNSequence 431
#define Example_Certificates_RDNSequence_SEQUENCE_OF 435

/* type: RelativeDistinguishedName of the module: Example-Certificates */
#define Example_Certificates_RelativeDistinguishedName 447
#define Example_Certificates_RelativeDistinguishedName_SET_OF 451

/* type: AttributeTypeAndValue of the module: Example-Certificates */
#define Example_Certificates_AttributeTypeAndValue 479
#define Example_Certificates_AttributeTypeAndValue_SEQUENCE 483
#define Example_Certificates_AttributeTypeAndValue_SEQUENCE_value_ANY_DEFINED_BY 505

/* type: AttributeType of the module: Example-Certificates */
#define Example_Certificates_AttributeType 512
#define Example_Certificates_AttributeType_OBJECT_IDENTIFIER 516

/* type: DirectoryName of the module: Example-Certificates */
#define Example_Certificates_DirectoryName 520
#define Example_Certificates_DirectoryName_CHOICE 524
#define Example_Certificates_DirectoryName_CHOICE_printable_CharacterString 534
#define Example_Certificates_DirectoryName_CHOICE_teletex_CharacterString 564
#define Example_Certificates_DirectoryName_CHOICE_ia5_CharacterString 594

/* type: CertificateList of the module: Example-Certificates */
#define Example_Certificates_CertificateList 621
#define Example_Certificates_CertificateList_SEQUENCE 625
#define Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF 667
#define Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF_SEQUENCE 673
#define Example_Certificates_CertificateList_SEQUENCE_signatureValue_BIT_STRING 706

/* value: ds of the module: Example-Certificates */
#define Example_Certificates_ds 713
#define Example_Certificates_ds_OBJECT_IDENTIFIER 721

/* value: attributeType of the module: Example-Certificates */
#define Example_Certificates_attributeType 728
#define Example_Certificates_attributeType_OBJECT_IDENTIFIER 736

/* value: id-at-commonName of the module: Example-Certificates */
#define Example_Certificates_id_at_commonName 744

/* value: id-at-countryName of the module: Example-Certificates */
#define Example_Certificates_id_at_countryName 763

/* value: rsaEncryption of the module: Example-Certificates */
#define Example_Certificates_rsaEncryption 782
#define Example_Certificates_rsaEncryption_OBJECT_IDENTIFIER 790

/* value: md5WithRSA of the module: Example-Certificates */
#define Example_Certificates_md5WithRSA 805
#define Example_Certificates_md5WithRSA_OBJECT_IDENTIFIER 813

/* value: plainVersion of the module: Example-Certificates */
#define Example_Certificates_plainVersion 828

/* value: noFlags of the module: Example-Certificates */
#define Example_Certificates_noFlags 850
