
**** Pre-formatted input block for module Example-Certificates ****

*******************************************************************************
Item: Example_Certificates_Certificate_SEQUENCE
TableIndex: 4
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Certificate_SEQUENCE_signatureValue_BIT_STRING
TableIndex: 36
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_TBSCertificate_SEQUENCE
TableIndex: 47
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_TBSCertificate_SEQUENCE_version_EXPLICIT
TableIndex: 61
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_TBSCertificate_SEQUENCE_extensions_EXPLICIT
TableIndex: 231
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Version_INTEGER
TableIndex: 266
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateSerialNumber_INTEGER
TableIndex: 300
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_UniqueIdentifier_BIT_STRING
TableIndex: 310
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AlgorithmIdentifier_SEQUENCE
TableIndex: 320
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AlgorithmIdentifier_SEQUENCE_algorithm_OBJECT_IDENTIFIER
TableIndex: 332
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AlgorithmIdentifier_SEQUENCE_parameters_ANY_DEFINED_BY
TableIndex: 340
BaseType: ANY_DEFINED_BY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Validity_SEQUENCE
TableIndex: 351
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Time_CHOICE
TableIndex: 384
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Time_CHOICE_utcTime_CharacterString
TableIndex: 394
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Time_CHOICE_generalTime_CharacterString
TableIndex: 404
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_SubjectPublicKeyInfo_SEQUENCE
TableIndex: 415
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_SubjectPublicKeyInfo_SEQUENCE_subjectPublicKey_BIT_STRING
TableIndex: 437
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Name_CHOICE
TableIndex: 448
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_RDNSequence_SEQUENCE_OF
TableIndex: 469
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_RelativeDistinguishedName_SET_OF
TableIndex: 485
BaseType: SET_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AttributeTypeAndValue_SEQUENCE
TableIndex: 517
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AttributeTypeAndValue_SEQUENCE_value_ANY_DEFINED_BY
TableIndex: 539
BaseType: ANY_DEFINED_BY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_AttributeType_OBJECT_IDENTIFIER
TableIndex: 550
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Extensions_SEQUENCE_OF
TableIndex: 558
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Extension_SEQUENCE
TableIndex: 574
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Extension_SEQUENCE_extnID_OBJECT_IDENTIFIER
TableIndex: 586
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Extension_SEQUENCE_critical_BOOLEAN
TableIndex: 596
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_Extension_SEQUENCE_extnValue_OCTET_STRING
TableIndex: 606
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE
TableIndex: 615
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE_printable_CharacterString
TableIndex: 625
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE_teletex_CharacterString
TableIndex: 655
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_DirectoryName_CHOICE_ia5_CharacterString
TableIndex: 685
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE
TableIndex: 716
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF
TableIndex: 758
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE_revoked_SEQUENCE_OF_SEQUENCE
TableIndex: 764
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Example_Certificates_CertificateList_SEQUENCE_signatureValue_BIT_STRING
TableIndex: 797
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
